# Fails when a source, test, script, resource or the README speaks of where
# the program's requirements came from ("the original", "the design", ...)
# instead of saying what the program itself does.
# Run: cmake -DSOURCE_DIR=<checkout> -P tests/scripts/ownwords.cmake
set(folders app data platform members points sms tests bench scripts resources cmake .ci)
# Lower-case phrases; the sources are compared in lower case, so
# "TheDesignLook" and "the Design" are caught as well.
set(phrases
  "the original" "theoriginal" "windows original" "original's"
  "the design" "thedesign" "design's" "designed" "design name" "designlook"
  "specification" "the spec " "piece-01" "overview.md")
set(files ${SOURCE_DIR}/README.md ${SOURCE_DIR}/CMakeLists.txt)
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/*.txt ${SOURCE_DIR}/${folder}/*.sh
       ${SOURCE_DIR}/${folder}/*.sql ${SOURCE_DIR}/${folder}/*.html ${SOURCE_DIR}/${folder}/*.md
       ${SOURCE_DIR}/${folder}/*.supp ${SOURCE_DIR}/${folder}/run)
  list(APPEND files ${found})
endforeach()
# This check names the phrases it looks for.
list(REMOVE_ITEM files ${SOURCE_DIR}/tests/scripts/ownwords.cmake)
set(faults "")
foreach(source ${files})
  file(READ ${source} text)
  string(TOLOWER "${text}" lower)
  foreach(phrase ${phrases})
    string(FIND "${lower}" "${phrase}" at)
    if(NOT at EQUAL -1)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      string(APPEND faults "  ${shown}: \"${phrase}\"\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Words that point outside the program (say what the code does instead):\n${faults}")
endif()
