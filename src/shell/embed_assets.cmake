# cmake -DDIST=<frontend/dist> -DOUT=<generated .cc> -P embed_assets.cmake
# Writes a C++ source that embeds every file under DIST (see assets.h).
if(EXISTS ${DIST})
  file(GLOB_RECURSE files RELATIVE ${DIST} LIST_DIRECTORIES false ${DIST}/*)
  list(SORT files)
else()
  set(files)
endif()

set(asm "")
set(table "")
set(decls "")
set(index 0)
foreach(rel IN LISTS files)
  set(abs ${DIST}/${rel})
  file(SHA256 ${abs} digest)
  set(sym quarvel_asset_${index})
  string(APPEND asm
    "    \".section .rodata\\n.balign 16\\n.global ${sym}\\n.hidden ${sym}\\n${sym}:\\n\"\n"
    "    \".incbin \\\"${abs}\\\"\\n\"\n"
    "    \".global ${sym}_end\\n.hidden ${sym}_end\\n${sym}_end:\\n.byte 0\\n.previous\\n\"  // ${digest}\n")
  string(APPEND decls "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
  string(APPEND table "    {\"${rel}\", ${sym}, ${sym}_end},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from frontend/dist by src/shell/embed_assets.cmake. Do not edit.\n")
string(APPEND text "#include \"shell/assets.h\"\n\n")
if(index GREATER 0)
  string(APPEND text "__asm__(\n${asm});\n\n${decls}\nnamespace quarvel {\n\n")
  string(APPEND text "static const EmbeddedAsset kAssets[] = {\n${table}};\n\n")
  string(APPEND text "std::span<const EmbeddedAsset> EmbeddedAssets() { return kAssets; }\n")
else()
  string(APPEND text "namespace quarvel {\n\n// frontend/dist was not built: nothing is embedded.\n")
  string(APPEND text "std::span<const EmbeddedAsset> EmbeddedAssets() { return {}; }\n")
endif()
string(APPEND text "\n}  // namespace quarvel\n")

file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
