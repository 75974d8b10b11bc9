# The program's modules (modules/program_module.h): shared libraries loaded at run time by the
# commands that need their dependency. The build writes them all to one folder, the install
# puts them in lib/verbatrix.
include(GNUInstallDirs)
set(VERBATRIX_MODULE_INSTALL_FOLDER verbatrix)
set(VERBATRIX_BUILD_MODULE_FOLDER ${PROJECT_BINARY_DIR}/program-modules)
# The installed programs find the modules relative to their own folder, wherever the tree is
# installed; the build tree's programs find them where the build writes them.
file(RELATIVE_PATH VERBATRIX_MODULE_FOLDER_FROM_PROGRAMS
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/${VERBATRIX_MODULE_INSTALL_FOLDER})

# verbatrix_add_module(NAME SOURCES... LIBS...): a module exporting only its entry function.
function(verbatrix_add_module name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
    # The generator expression keeps multi-configuration generators from adding a folder per
    # configuration, so the module's folder is the same for every program of the build.
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY $<1:${VERBATRIX_BUILD_MODULE_FOLDER}>
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The module holds its own copy of the static libraries it uses; they stay its own. A
    # symbol it lacks fails the link, not the command that loads it (the sanitizers' runtime is
    # the program's, so their builds leave it to the load).
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
        if(NOT VERBATRIX_SANITIZERS_ON)
            target_link_options(${name} PRIVATE -Wl,--no-undefined)
        endif()
    endif()
    install(TARGETS ${name}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${VERBATRIX_MODULE_INSTALL_FOLDER})
endfunction()

# verbatrix_use_module(LIBRARY MODULE DEFINITION): LIBRARY finds MODULE's file name in the
# macro DEFINITION, and every program linking LIBRARY has the module built with it.
function(verbatrix_use_module library module definition)
    target_compile_definitions(${library} PRIVATE ${definition}="$<TARGET_FILE_NAME:${module}>")
    add_dependencies(${library} ${module})
endfunction()
