/*
 * Runs the linked libraries on small inputs whose results are known and exits with 0 only if they
 * all agree. One small surface goes through PNG and JPEG in memory, a font named on the command
 * line draws text, and two checksums are compared. The first failure ends the run with status 1,
 * so later checks are not reached.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>

/* Returns 1 so that main can report and leave in one statement. SDL_image and SDL_ttf share SDL's
   error string. */
static int fail(const char* what) {
  fprintf(stderr, "web-deps check: %s: %s\n", what, SDL_GetError());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: web-deps-check FONT");
  if (SDL_Init(0) != 0) return fail("SDL_Init");
  if (TTF_Init() != 0) return fail("TTF_Init");
  /* IMG_Init returns a mask of the formats that are ready, not zero for success, so the PNG bit is
     tested. */
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail("IMG_Init");

  /* A PNG written to memory and read back keeps its pixels. */
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, SDL_PIXELFORMAT_RGBA32);
  if (!src) return fail("CreateRGBSurface");
  SDL_FillRect(src, NULL, SDL_MapRGBA(src->format, 200, 100, 50, 255));
  char buffer[4096];
  SDL_RWops* out = SDL_RWFromMem(buffer, sizeof buffer);
  /* The 0 keeps the stream open: its position is the encoded length, which must be read before the
     close. */
  if (IMG_SavePNG_RW(src, out, 0) != 0) return fail("IMG_SavePNG_RW");
  Sint64 size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_Surface* back = IMG_LoadPNG_RW(SDL_RWFromConstMem(buffer, (int)size));
  if (!back) return fail("IMG_LoadPNG_RW");
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
  const Uint8* p = rgba->pixels;
  if (rgba->w != 7 || rgba->h != 3 || p[0] != 200 || p[1] != 100 || p[2] != 50 || p[3] != 255) {
    fprintf(stderr, "web-deps check: PNG round trip changed the image\n");
    return 1;
  }

  /* A JPEG written to memory (as the screen capture does) reads back with the same size and about the
     same colour. */
  static char jpeg[16384];
  SDL_RWops* jpegOut = SDL_RWFromMem(jpeg, sizeof jpeg);
  if (IMG_SaveJPG_RW(src, jpegOut, 0, 90) != 0) return fail("IMG_SaveJPG_RW");
  Sint64 jpegSize = SDL_RWtell(jpegOut);
  SDL_RWclose(jpegOut);
  /* Where char is signed, 0xFF would read as -1 without the cast and never match. */
  if (jpegSize < 4 || (Uint8)jpeg[0] != 0xFF || (Uint8)jpeg[1] != 0xD8) {
    fprintf(stderr, "web-deps check: IMG_SaveJPG_RW wrote no JPEG\n");
    return 1;
  }
  SDL_Surface* jpegBack = IMG_LoadJPG_RW(SDL_RWFromConstMem(jpeg, (int)jpegSize));
  if (!jpegBack) return fail("IMG_LoadJPG_RW");
  SDL_Surface* jpegRgba = SDL_ConvertSurfaceFormat(jpegBack, SDL_PIXELFORMAT_RGBA32, 0);
  const Uint8* q = jpegRgba->pixels;
  /* JPEG is lossy, so a colour may be off by 16: red passes from 184 to 216. Alpha is left out
     because JPEG stores none. */
  if (jpegRgba->w != 7 || jpegRgba->h != 3 || SDL_abs(q[0] - 200) > 16 || SDL_abs(q[1] - 100) > 16 ||
      SDL_abs(q[2] - 50) > 16) {
    fprintf(stderr, "web-deps check: JPEG round trip changed the image\n");
    return 1;
  }

  /* FreeType draws text through SDL_ttf. */
  TTF_Font* font = TTF_OpenFont(argv[1], 24);
  if (!font) return fail("TTF_OpenFont");
  SDL_Color white = {255, 255, 255, 255};
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Forge 123", white);
  if (!text || text->w < 40 || text->h < 10) return fail("TTF_RenderUTF8_Blended");
  /* libcrypto's SHA-256 of "abc" (the standard's first test vector). */
  static const unsigned char expected[8] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  /* Length 3 leaves out the terminating zero. Of the 32 digest bytes the first 8 are compared. */
  if (EVP_Digest("abc", 3, digest, &digestSize, EVP_sha256(), NULL) != 1 || digestSize != 32 ||
      memcmp(digest, expected, sizeof expected) != 0) {
    fprintf(stderr, "web-deps check: SHA-256 gave the wrong digest\n");
    return 1;
  }
  /* libdeflate's CRC-32 of "123456789" (the check value of the CRC-32 the save files use). */
  if (libdeflate_crc32(0, "123456789", 9) != 0xCBF43926u) {
    fprintf(stderr, "web-deps check: libdeflate's CRC-32 is wrong\n");
    return 1;
  }
  printf("web-deps check: ok (png %d bytes, jpeg %d bytes, text %dx%d, SDL %d.%d.%d)\n", (int)size,
         (int)jpegSize, text->w, text->h,
         SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL);
  return 0;
}
