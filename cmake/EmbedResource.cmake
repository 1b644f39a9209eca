# Writes one resource file as C++ data: cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<name> -P EmbedResource.cmake
# The bytes are followed by a null that the size leaves out, so that an empty file still makes an array and a text
# resource can be read as a C string.

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.part" "// Made from ${INPUT} at build time.
#include \"platform/system/CompiledResource.h\"

namespace {

const unsigned char kBytes[] = {
    ${bytes}0x00};

}  // namespace

namespace plat::detail {

extern const ResourceBytes ${SYMBOL};
constinit const ResourceBytes ${SYMBOL}{kBytes, sizeof kBytes - 1};

}  // namespace plat::detail
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
