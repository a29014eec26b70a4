/* What the README's example uses of stb_image, declared only: the example is compiled, not
 * linked, to show that it builds as C99 and as C++. */
#ifndef STBI_INCLUDE_STB_IMAGE_H
#define STBI_INCLUDE_STB_IMAGE_H
#ifdef __cplusplus
extern "C" {
#endif
unsigned char* stbi_load(const char* filename, int* x, int* y, int* channels_in_file,
                         int desired_channels);
void stbi_image_free(void* retval_from_stbi_load);
#ifdef __cplusplus
}
#endif
#endif
