// The pieces of stb the desktop calls, built here from the system's headers rather than linked as
// its library of all of stb: PNG reading (sprites, the window icon), PNG writing (screenshots), and
// the font rasterizer and rectangle packer Dear ImGui bakes its atlas with.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
