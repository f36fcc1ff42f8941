# ostrod_warnings: warnings as errors for every target of ours, in the compiler's own dialect.
add_library(ostrod_warnings INTERFACE)
if(MSVC)
  target_compile_options(ostrod_warnings INTERFACE /W4 /WX)
else()
  target_compile_options(ostrod_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endif()
# GCC 12 at -O2 and above warns falsely about overlapping copies inside std::string's operator+
# (GCC bug 105651), wherever a string is built from pieces; the optimised builds would stop on it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(ostrod_warnings INTERFACE -Wno-restrict)
endif()

# ostrod_plugin_flags: the module's own code runs without exceptions and without RTTI. Lists are
# walked through their header words, so strict aliasing is off for it as for the toolkit.
add_library(ostrod_plugin_flags INTERFACE)
if(MSVC)
  target_compile_options(ostrod_plugin_flags INTERFACE /GR- /EHs-c-)
else()
  target_compile_options(ostrod_plugin_flags INTERFACE -fno-exceptions -fno-rtti -fno-strict-aliasing)
endif()
