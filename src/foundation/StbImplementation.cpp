// The stb libraries are headers that one file of a program has to turn into code.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO

// These assert on damaged pictures and odd sizes, which have to end in a failure, not an abort.
#define STBI_ASSERT(condition) static_cast<void>(0)
#define STBIR_ASSERT(condition) static_cast<void>(0)

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
