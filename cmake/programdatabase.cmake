# The database of the program folder. makedb writes the empty database only
# where none exists and never replaces or deletes a file, so a shop's data
# (or a developer's) survives every rebuild, also when makedb is rebuilt
# after a source change. The step runs at every build; it is quick when the
# file is there.
function(add_program_database target makedb database)
  get_filename_component(folder ${database} DIRECTORY)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${makedb}> ${database}
    DEPENDS ${makedb}
    VERBATIM)
endfunction()
