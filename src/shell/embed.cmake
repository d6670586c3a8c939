# Embeds frontend/dist into the executable: a generated source lists every
# file and pulls its bytes in with the assembler's .incbin. The generator runs
# on every build and rewrites the source only when a file was added, removed
# or changed, so an unchanged interface costs nothing.
set(QUARVEL_DIST_DIR ${CMAKE_SOURCE_DIR}/frontend/dist)
set(QUARVEL_EMBED_CC ${CMAKE_BINARY_DIR}/generated/embedded_assets.cc)
set(QUARVEL_EMBED_SCRIPT ${CMAKE_SOURCE_DIR}/src/shell/embed_assets.cmake)

# The source must exist before the first build.
execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=${QUARVEL_DIST_DIR} -DOUT=${QUARVEL_EMBED_CC}
                        -P ${QUARVEL_EMBED_SCRIPT})

add_custom_target(quarvel_embed_assets
  COMMAND ${CMAKE_COMMAND} -DDIST=${QUARVEL_DIST_DIR} -DOUT=${QUARVEL_EMBED_CC}
          -P ${QUARVEL_EMBED_SCRIPT}
  BYPRODUCTS ${QUARVEL_EMBED_CC}
  COMMENT "Embedding frontend/dist"
  VERBATIM)
target_sources(quarvel_hosts PRIVATE ${QUARVEL_EMBED_CC})
add_dependencies(quarvel_hosts quarvel_embed_assets)
