// PNG reading for the tests, through stb's decoder.
#ifndef BELUNE_TESTS_SCENE_STB_READER_H
#define BELUNE_TESTS_SCENE_STB_READER_H

#include <string>

// An RGBA image read from a PNG file; rows from the top.
class StbImage {
public:
    explicit StbImage(const std::string& path);
    ~StbImage();
    StbImage(const StbImage&) = delete;
    StbImage& operator=(const StbImage&) = delete;
    bool ok() const { return m_data != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The four bytes of pixel (x, y), y from the top.
    const unsigned char* at(int x, int y) const { return m_data + 4 * (y * m_width + x); }

private:
    unsigned char* m_data = nullptr;
    int m_width = 0, m_height = 0;
};

#endif
