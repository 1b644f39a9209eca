# The program's resources: every file <folder>/<TYPE>/<id>[.<ext>] becomes the resource of type TYPE (capital
# letters, digits and "_") and number id (0 to 65535), compiled in as data that plat::FindResource looks up. Adding
# a file is all it takes: the folder is searched again at every build. Its CMakeLists.txt and README.md are not
# resources.

set(TALVIK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

# talvik_resource_library(<name> <folder>): a static library of the resources below <folder> and their table.
function(talvik_resource_library name folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(REMOVE_ITEM files CMakeLists.txt README.md)
  list(SORT files)
  set(sources "")
  set(symbols "")
  set(declarations "")
  set(entries "")
  foreach(file IN LISTS files)
    if(file MATCHES "(^|/)\\.")
      continue()
    endif()
    if(NOT file MATCHES "^([A-Z0-9_]+)/([0-9]+)(\\.[^/]*)?$")
      message(FATAL_ERROR "Resource ${folder}/${file} is not named <TYPE>/<id>.<ext>")
    endif()
    set(type ${CMAKE_MATCH_1})
    math(EXPR id "${CMAKE_MATCH_2}")
    if(id GREATER 65535)
      message(FATAL_ERROR "Resource ${folder}/${file}: the id must be at most 65535")
    endif()
    set(symbol "kResource_${type}_${id}")
    if(symbol IN_LIST symbols)
      message(FATAL_ERROR "Resource ${folder}/${file}: another file already holds ${type} ${id}")
    endif()
    list(APPEND symbols ${symbol})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${type}_${id}.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${folder}/${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
                               -P ${TALVIK_EMBED_SCRIPT}
                       DEPENDS ${folder}/${file} ${TALVIK_EMBED_SCRIPT}
                       COMMENT "Compiling in resource ${type} ${id}"
                       VERBATIM)
    list(APPEND sources ${output})
    string(APPEND declarations "extern const ResourceBytes ${symbol};\n")
    string(APPEND entries "    {\"${type}\", ${id}, &${symbol}},\n")
  endforeach()

  if(entries STREQUAL "")
    set(table "std::span<const CompiledResource> CompiledResources() {\n    return {};\n}\n")
  else()
    string(CONCAT table "namespace {\n\nconstinit const CompiledResource kTable[] = {\n${entries}};\n\n"
           "}  // namespace\n\nstd::span<const CompiledResource> CompiledResources() {\n    return kTable;\n}\n")
  endif()
  set(table_source ${CMAKE_CURRENT_BINARY_DIR}/embedded/ResourceTable.cpp)
  file(CONFIGURE OUTPUT ${table_source} @ONLY CONTENT
       "// The table of the resources below ${folder}, made at configuration time.
#include \"platform/system/CompiledResource.h\"

namespace plat::detail {

${declarations}
${table}
}  // namespace plat::detail
")
  add_library(${name} STATIC ${sources} ${table_source})
  target_link_libraries(${name} PUBLIC talvik_options)
endfunction()
