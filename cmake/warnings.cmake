# Compiler flags shared by every target of the tree.
# Texts are cut to their fixed buffers by design (snprintf), so a possible truncation is no
# warning here.
add_compile_options(-Wall -Wextra -Wshadow -Wno-unused-parameter -Wno-format-truncation)
if(GORLUND_WERROR)
  add_compile_options(-Werror)
endif()
if(GORLUND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# gorlund_sources(VAR DIR): the C++ sources directly in DIR. A main.cpp is a program's entry,
# never part of the folder's library.
function(gorlund_sources var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# gorlund_library(NAME DIR): a static library of the sources in DIR, or an empty interface
# library while DIR has none yet, so that dependents can link it either way.
function(gorlund_library name dir)
  gorlund_sources(src ${dir})
  if(src)
    add_library(${name} STATIC ${src})
  else()
    add_library(${name} INTERFACE)
  endif()
endfunction()

# gorlund_link(NAME DEPS...): links DEPS into NAME, whichever kind of library NAME is.
function(gorlund_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()
