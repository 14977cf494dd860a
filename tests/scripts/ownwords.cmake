# Fails when a source, test, script, resource or the README speaks of where
# the program's requirements came from instead of saying what the program
# itself does. The phrases are written as patterns (a bracketed letter), so
# that this file does not hold them itself.
# Run: cmake -DSOURCE_DIR=<checkout> -P tests/scripts/ownwords.cmake
set(folders app data platform members points sms tests bench scripts resources cmake .ci)
# Lower-case patterns; the sources are compared in lower case, so names
# written together in camel case are caught as well.
set(phrases
  "the ?orig[i]nal" "windows orig[i]nal" "orig[i]nal's"
  "the ?desig[n]" "desig[n]'s" "desig[n]ed" "desig[n] name" "desig[n]look"
  "specificat[i]on" "the spe[c] " "piece-0[1]" "overvie[w][.]md")
set(files ${SOURCE_DIR}/README.md ${SOURCE_DIR}/CMakeLists.txt)
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/*.txt ${SOURCE_DIR}/${folder}/*.sh
       ${SOURCE_DIR}/${folder}/*.sql ${SOURCE_DIR}/${folder}/*.html ${SOURCE_DIR}/${folder}/*.md
       ${SOURCE_DIR}/${folder}/*.supp ${SOURCE_DIR}/${folder}/run)
  list(APPEND files ${found})
endforeach()
set(faults "")
foreach(source ${files})
  file(READ ${source} text)
  string(TOLOWER "${text}" lower)
  foreach(phrase ${phrases})
    string(REGEX MATCH "${phrase}" match "${lower}")
    if(match)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      string(APPEND faults "  ${shown}: \"${match}\"\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Words that point outside the program (say what the code does instead):\n${faults}")
endif()
