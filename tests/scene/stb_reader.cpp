// PNG reading for the tests.
#include "stb_reader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

StbImage::StbImage(const std::string& path)
{
    int channels = 0;
    // The final 4 makes stb convert any PNG to RGBA, which lets at() step four bytes per pixel
    // whatever the file's own channel count. A failed read leaves m_data null.
    m_data = stbi_load(path.c_str(), &m_width, &m_height, &channels, 4);
}

StbImage::~StbImage() { stbi_image_free(m_data); }
