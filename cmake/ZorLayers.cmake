# Libraries built in layers (the core zor3d, the contour engine, the 2D
# library zor2d). Each layer is an object library LIBRARY_LAYER linked into
# the one shared library; it builds on the layer below it and so sees its
# own include folders and those of every lower layer, never those of a
# higher one: an upward include fails the build, the header not found.
#
#   zor_layer_order(LIBRARY layer ... [LIBS lib ...] [PRIVATE] [FOLDERS]
#                   [HEADER_ROOT dir])
#     The layers of LIBRARY, lowest first, written once. FOLDERS: each layer
#     is a folder of the calling folder with its own CMakeLists.txt, added
#     here in that order (lowest first). LIBS are linked by
#     every layer (the libraries below LIBRARY that all of it uses). PRIVATE
#     keeps the layers' include folders inside LIBRARY (its callers see only
#     its own PUBLIC include folders). HEADER_ROOT is LIBRARY's public include
#     folder when several layers share it (see PUBLIC_HEADERS).
#
#   zor_layer(LIBRARY LAYER [SOURCES file ...] [INCLUDES dir ...]
#             [PUBLIC_HEADERS header ...])
#     Declares one layer, after the layers below it. INCLUDES are its own
#     include folders (default: the include folder of the calling folder,
#     when there is one). PUBLIC_HEADERS are the headers of the shared public
#     include folder (paths below HEADER_ROOT, e.g. contour/records.h) that
#     belong to this layer: the layer and those above it see them through a
#     folder of links in the build tree, while callers of LIBRARY include
#     them from HEADER_ROOT as before.
#
#   zor_layer_families(LIBRARY LAYER family ... [FOLDERS])
#     Splits LAYER of LIBRARY into families, lowest first, where one family
#     uses another: each is a layer of its own, LAYER_family, in LAYER's place
#     in the order, so it sees the families below it and the layers below
#     LAYER, while the layers above LAYER see them all. Called from LAYER's
#     folder while zor_layer_order adds it; FOLDERS: each family is a folder of
#     LAYER's folder with its own CMakeLists.txt, added here in that order.
#
#   zor_layer_internal(LIBRARY)
#     After every layer: LIBRARY_internal, the objects of every layer with
#     their include folders and the libraries LIBRARY links, for the tests
#     of a layered library that reach into its stages: such a test holds the whole library itself,
#     hidden helpers included, in place of LIBRARY's shared library (linking
#     both would give it two copies of the library's state), so it links no
#     other library that links LIBRARY.
#
#   zor_upward_include_test(NAME test LAYER target SOURCE file HEADER header)
#     A test that compiles SOURCE as part of the layer object library
#     `target` and passes when the compiler reports HEADER (as SOURCE
#     includes it) not found, in gcc's words or clang's. The probes build in
#     the one build tree, so they run one at a time.

function(zor_layer_order library)
  cmake_parse_arguments(O "PRIVATE;FOLDERS" "HEADER_ROOT" "LIBS" ${ARGN})
  set_property(TARGET ${library} PROPERTY ZOR_LAYERS ${O_UNPARSED_ARGUMENTS})
  set_property(TARGET ${library} PROPERTY ZOR_LAYER_LIBS ${O_LIBS})
  set_property(TARGET ${library} PROPERTY ZOR_LAYER_HEADER_ROOT "${O_HEADER_ROOT}")
  if(O_PRIVATE)
    set_property(TARGET ${library} PROPERTY ZOR_LAYER_LINK PRIVATE)
  else()
    set_property(TARGET ${library} PROPERTY ZOR_LAYER_LINK PUBLIC)
  endif()
  if(O_FOLDERS)
    foreach(_layer ${O_UNPARSED_ARGUMENTS})
      add_subdirectory(${_layer})
    endforeach()
  endif()
endfunction()

# The layers of a library in order and the place of one of them; a name
# that is no layer of the library stops the configure.
function(_zor_layer_index library name layers_var index_var)
  get_target_property(_layers ${library} ZOR_LAYERS)
  list(FIND _layers ${name} _index)
  if(_index LESS 0)
    message(FATAL_ERROR "${name} is not a layer of ${library} (zor_layer_order: ${_layers})")
  endif()
  set(${layers_var} ${_layers} PARENT_SCOPE)
  set(${index_var} ${_index} PARENT_SCOPE)
endfunction()

function(zor_layer library name)
  cmake_parse_arguments(L "" "" "SOURCES;INCLUDES;PUBLIC_HEADERS" ${ARGN})
  _zor_layer_index(${library} ${name} _layers _index)
  set(_target ${library}_${name})
  add_library(${_target} OBJECT ${L_SOURCES})
  # A layer compiles as the library it belongs to.
  target_compile_options(${_target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
  target_compile_definitions(${_target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  if(NOT L_INCLUDES AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(L_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${_target} PUBLIC ${L_INCLUDES})
  if(L_PUBLIC_HEADERS)
    get_target_property(_root ${library} ZOR_LAYER_HEADER_ROOT)
    set(_links ${CMAKE_BINARY_DIR}/layer_headers/${library}/${name})
    # Afresh at each configure: a link left from a header the layer no
    # longer holds would let it (and the layers above) still see that header.
    file(REMOVE_RECURSE ${_links})
    foreach(_header ${L_PUBLIC_HEADERS})
      if(NOT EXISTS ${_root}/${_header})
        message(FATAL_ERROR "${library} layer ${name}: no header ${_root}/${_header}")
      endif()
      get_filename_component(_dir ${_links}/${_header} DIRECTORY)
      file(MAKE_DIRECTORY ${_dir})
      file(CREATE_LINK ${_root}/${_header} ${_links}/${_header} SYMBOLIC)
    endforeach()
    target_include_directories(${_target} PUBLIC ${_links})
  endif()
  get_target_property(_libs ${library} ZOR_LAYER_LIBS)
  if(_libs)
    target_link_libraries(${_target} PUBLIC ${_libs})
  endif()
  if(_index GREATER 0)
    math(EXPR _below "${_index} - 1")
    list(GET _layers ${_below} _lower)
    if(NOT TARGET ${library}_${_lower})
      message(FATAL_ERROR "${library} layer ${name} is declared before the layer below it, ${_lower}")
    endif()
    target_link_libraries(${_target} PUBLIC ${library}_${_lower})
  endif()
  get_target_property(_link ${library} ZOR_LAYER_LINK)
  target_link_libraries(${library} ${_link} ${_target})
endfunction()

function(zor_layer_families library layer)
  cmake_parse_arguments(F "FOLDERS" "" "" ${ARGN})
  _zor_layer_index(${library} ${layer} _layers _index)
  set(_families)
  foreach(_family ${F_UNPARSED_ARGUMENTS})
    list(APPEND _families ${layer}_${_family})
  endforeach()
  list(REMOVE_AT _layers ${_index})
  list(INSERT _layers ${_index} ${_families})
  set_property(TARGET ${library} PROPERTY ZOR_LAYERS ${_layers})
  if(F_FOLDERS)
    foreach(_family ${F_UNPARSED_ARGUMENTS})
      add_subdirectory(${_family})
    endforeach()
  endif()
endfunction()

function(zor_layer_internal library)
  get_target_property(_layers ${library} ZOR_LAYERS)
  add_library(${library}_internal INTERFACE)
  foreach(_layer ${_layers})
    target_link_libraries(${library}_internal INTERFACE ${library}_${_layer})
    target_sources(${library}_internal INTERFACE $<TARGET_OBJECTS:${library}_${_layer}>)
  endforeach()
  get_target_property(_includes ${library} INTERFACE_INCLUDE_DIRECTORIES)
  if(_includes)
    target_include_directories(${library}_internal INTERFACE ${_includes})
  endif()
  # What the library itself links besides its layers (libraries named
  # later, after this call, are not seen: name them before it).
  get_target_property(_libs ${library} LINK_LIBRARIES)
  foreach(_lib ${_libs})
    string(REGEX MATCH "^${library}_" _prefixed "${_lib}")
    if(NOT _prefixed)
      target_link_libraries(${library}_internal INTERFACE ${_lib})
    endif()
  endforeach()
endfunction()

function(zor_upward_include_test)
  if(NOT ZOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(P "" "NAME;LAYER;SOURCE;HEADER" "" ${ARGN})
  add_library(${P_NAME}_probe OBJECT EXCLUDE_FROM_ALL ${P_SOURCE})
  target_link_libraries(${P_NAME}_probe PRIVATE ${P_LAYER})
  add_test(NAME ${P_NAME}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${P_NAME}_probe)
  # gcc: "fatal error: a/b.h: No such file or directory";
  # clang: "fatal error: 'a/b.h' file not found".
  string(REPLACE "." "\\." _header "${P_HEADER}")
  set_tests_properties(${P_NAME} PROPERTIES
    PASS_REGULAR_EXPRESSION "${_header}(: No such file|' file not found)"
    RESOURCE_LOCK zor_build_tree)
endfunction()
