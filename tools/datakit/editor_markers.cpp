// The model of the map editor's start and numbered points: a small pyramid in its own striped texture, so a
// marker on the map does not look like a model whose texture is missing.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <string>

namespace {

constexpr const char* kMarkerModel = R"(Globals
{
  Author datakit
}
Materials 1
{
  Texture Marker.tex
}
Object PointMarker
{
  VertexList 5
  {
    Vertex -0.3,0.3,0
    Vertex 0.3,0.3,0
    Vertex 0.3,-0.3,0
    Vertex -0.3,-0.3,0
    Vertex 0,0,0.6
  }
  UVVertexList 3
  {
    UVVertex 0,0
    UVVertex 1,0
    UVVertex 1,1
  }
  NormalList 5
  {
    Normal 0,0,-1
    Normal 0,0.894427,0.447214
    Normal 0.894427,0,0.447214
    Normal 0,-0.894427,0.447214
    Normal -0.894427,0,0.447214
  }
  FaceList 6
  {
    Face 0,1,2,0,1,2,0,0,0,0
    Face 0,2,3,0,1,2,0,0,0,0
    Face 0,4,1,0,1,2,1,1,1,0
    Face 1,4,2,0,1,2,2,2,2,0
    Face 2,4,3,0,1,2,3,3,3,0
    Face 3,4,0,0,1,2,4,4,4,0
  }
}
)";

bool WriteMarkerModel(const datakit::Context& ctx, std::string& error)
{
    // Yellow and white bands, the colours of a survey pole.
    TextureFileImage image;
    image.width = image.height = 32;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            image.texels.push_back(((x + y) / 8) & 1 ? 0xFFF8F8F0u : 0xFFF0C020u);
    if (!datakit::WriteDataFile(ctx, "Textures\\Marker.tex", WriteTextureFileBytes(image), error))
        return false;
    return datakit::WriteModelFiles(ctx, "PointMarker", kMarkerModel, error);
}

} // namespace

DATAKIT_STEP("marker model", 30, WriteMarkerModel);
