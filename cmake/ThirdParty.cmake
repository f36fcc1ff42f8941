# Header-only libraries come from Debian's packages. A cross build cannot search the build
# machine's /usr/include whole, so their folders are linked into one of our own.
if(CMAKE_CROSSCOMPILING)
  set(OSTROD_HEADERS ${CMAKE_BINARY_DIR}/third-party-headers)
  foreach(dir nlohmann CLI)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "/usr/include/${dir} is missing: run ./run, which installs it")
    endif()
    file(MAKE_DIRECTORY ${OSTROD_HEADERS})
    file(CREATE_LINK /usr/include/${dir} ${OSTROD_HEADERS}/${dir} SYMBOLIC)
  endforeach()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${OSTROD_HEADERS})
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${OSTROD_HEADERS})
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 REQUIRED)
  find_package(GTest REQUIRED)
  find_package(Curses REQUIRED)
  # The text drawing is UTF-8: the terminal front end needs the wide-character build. Looked up
  # under a name of its own, so that a build folder configured before still finds it.
  find_library(OSTROD_CURSESW_LIBRARY NAMES ncursesw REQUIRED)
  find_package(benchmark QUIET)
  # Model import (formats/import) is native only: the PE32 host program reads mesh JSON alone.
  find_package(assimp 5.2 REQUIRED)
endif()
