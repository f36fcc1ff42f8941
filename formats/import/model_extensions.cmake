# The extensions of the model formats assimp reads, fixed when a build is configured, from
# assimp's own list (`assimp listext`, of Debian's assimp-utils): the same list for every build, the
# PE32 build too, which has no assimp. Written as the C++ initializer OSTROD_MODEL_EXTENSIONS.
function(ostrod_model_extensions header)
  find_program(OSTROD_ASSIMP_TOOL assimp NO_CMAKE_FIND_ROOT_PATH)
  if(NOT OSTROD_ASSIMP_TOOL)
    message(FATAL_ERROR "the assimp tool (assimp-utils) is needed for the list of model extensions: ./run installs it")
  endif()
  execute_process(COMMAND ${OSTROD_ASSIMP_TOOL} listext OUTPUT_VARIABLE listed RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT listed MATCHES "^\\*\\.")
    message(FATAL_ERROR "`assimp listext` did not list the model extensions: ${listed}")
  endif()
  string(REPLACE "*." "" listed "${listed}")
  set(initializer "")
  foreach(extension IN LISTS listed)
    string(TOLOWER "${extension}" extension)
    string(APPEND initializer "\"${extension}\", ")
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT
       "// Made by formats/import/model_extensions.cmake from `assimp listext`.\n#define OSTROD_MODEL_EXTENSIONS ${initializer}\n")
endfunction()
