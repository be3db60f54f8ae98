# Warnings of all our own code: every target of ours links this. Only the line
# mutants' build turns the errors off: a deliberate fault is no code to keep.
option(TCUDVNT_WERROR "warnings of our code fail its build" ON)
add_library(tcudvnt_warnings INTERFACE)
target_compile_options(tcudvnt_warnings INTERFACE -Wall -Wextra $<$<BOOL:${TCUDVNT_WERROR}>:-Werror>)

# The driver's code rules: no exceptions, no RTTI, symbols hidden unless marked.
add_library(tcudvnt_driver_code INTERFACE)
target_compile_options(tcudvnt_driver_code INTERFACE
  -fno-exceptions -fno-rtti -fvisibility=hidden -fvisibility-inlines-hidden)
target_link_libraries(tcudvnt_driver_code INTERFACE tcudvnt_warnings)

# A piece of the driver: a static library whose headers are named from src/.
function(tcudvnt_driver_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE tcudvnt_driver_code)
endfunction()
