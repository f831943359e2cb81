# tavo_add_subsystem(<target> SOURCES <files...> LINKS <targets...>)
# One library of a subsystem folder: its sources, what it links (which says its floor: the
# floors below the windows link wx::base only), and the tree's top as its include directory, so
# code includes "folder/header.h". The folder's sources also join the catalog's message template.
function(tavo_add_subsystem name)
  cmake_parse_arguments(S "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${S_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${S_LINKS})
  get_property(dirs GLOBAL PROPERTY TAVO_SUBSYSTEM_DIRS)
  if(NOT CMAKE_CURRENT_SOURCE_DIR IN_LIST dirs)
    set_property(GLOBAL APPEND PROPERTY TAVO_SUBSYSTEM_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
