# Runs width_table.awk on Unicode's data into OUT, whole or not at all: cmake -DSCRIPT=... -DDATA=...
# -DOUT=... -P width_table.cmake
foreach(file EastAsianWidth.txt UnicodeData.txt PropList.txt)
  if(NOT EXISTS ${DATA}/${file})
    message(FATAL_ERROR "${DATA}/${file} is missing: install Debian's unicode-data (./run test does)")
  endif()
endforeach()
execute_process(COMMAND awk -f ${SCRIPT} ${DATA}/EastAsianWidth.txt ${DATA}/UnicodeData.txt ${DATA}/PropList.txt
  OUTPUT_FILE ${OUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "width_table.awk failed: ${status}")
endif()
file(RENAME ${OUT}.new ${OUT})
