/* Checks that the web build's font subset (web/subset-font.py) draws every
 * character it keeps exactly as the full font does, as the game reads fonts
 * (stb_truetype, src/platform/render/font.cpp): the vertical metrics, and
 * per character its advance, its box and its distance bitmap at the game's
 * bake size, and the kerning of every pair. Usage:
 *   font-check FULL.ttf SUBSET.ttf
 * Exit 0 when all agree; otherwise 1 and the first difference. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

/* The game's atlas parameters (Font::kBakePixels, kPadding, kDistanceScale). */
enum { kBakePixels = 48, kPadding = 6 };
static const float kDistanceScale = 128.0f / kPadding;

static unsigned char* ReadAll(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* bytes = malloc((size_t)*size);
  if (bytes && fread(bytes, 1, (size_t)*size, f) != (size_t)*size) {
    free(bytes);
    bytes = NULL;
  }
  fclose(f);
  return bytes;
}

static int Open(const char* path, stbtt_fontinfo* info) {
  long size = 0;
  unsigned char* bytes = ReadAll(path, &size);
  if (!bytes || size < 12 || !stbtt_InitFont(info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    fprintf(stderr, "font-check: %s: not a readable TrueType font\n", path);
    return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: font-check FULL.ttf SUBSET.ttf\n");
    return 2;
  }
  stbtt_fontinfo full, sub;
  if (!Open(argv[1], &full) || !Open(argv[2], &sub)) return 2;

  int a0, d0, g0, a1, d1, g1;
  stbtt_GetFontVMetrics(&full, &a0, &d0, &g0);
  stbtt_GetFontVMetrics(&sub, &a1, &d1, &g1);
  float scale = stbtt_ScaleForMappingEmToPixels(&full, 1.0f);
  if (a0 != a1 || d0 != d1 || g0 != g1 || scale != stbtt_ScaleForMappingEmToPixels(&sub, 1.0f)) {
    fprintf(stderr, "font-check: the vertical metrics differ\n");
    return 1;
  }

  /* The characters the subset keeps. */
  static int kept[0x30000];
  int nbKept = 0;
  for (int cp = 1; cp < 0x30000; ++cp) {
    if (stbtt_FindGlyphIndex(&sub, cp) != 0) kept[nbKept++] = cp;
  }
  if (nbKept < 95) {
    fprintf(stderr, "font-check: the subset keeps only %d characters\n", nbKept);
    return 1;
  }
  for (int k = 0; k < nbKept; ++k) {
    int cp = kept[k];
    int gf = stbtt_FindGlyphIndex(&full, cp), gs = stbtt_FindGlyphIndex(&sub, cp);
    int adv0, lsb0, adv1, lsb1;
    stbtt_GetGlyphHMetrics(&full, gf, &adv0, &lsb0);
    stbtt_GetGlyphHMetrics(&sub, gs, &adv1, &lsb1);
    int box0[4] = {0}, box1[4] = {0};
    stbtt_GetGlyphBox(&full, gf, &box0[0], &box0[1], &box0[2], &box0[3]);
    stbtt_GetGlyphBox(&sub, gs, &box1[0], &box1[1], &box1[2], &box1[3]);
    if (gf == 0 || adv0 != adv1 || lsb0 != lsb1 || memcmp(box0, box1, sizeof box0) != 0 ||
        stbtt_IsGlyphEmpty(&full, gf) != stbtt_IsGlyphEmpty(&sub, gs)) {
      fprintf(stderr, "font-check: U+%04X: metrics differ\n", cp);
      return 1;
    }
    float px = scale * kBakePixels;
    int w0 = 0, h0 = 0, x0 = 0, y0 = 0, w1 = 0, h1 = 0, x1 = 0, y1 = 0;
    unsigned char* s0 = stbtt_GetGlyphSDF(&full, px, gf, kPadding, 128, kDistanceScale, &w0, &h0, &x0, &y0);
    unsigned char* s1 = stbtt_GetGlyphSDF(&sub, px, gs, kPadding, 128, kDistanceScale, &w1, &h1, &x1, &y1);
    int same = (s0 == NULL) == (s1 == NULL) && w0 == w1 && h0 == h1 && x0 == x1 && y0 == y1 &&
               (s0 == NULL || memcmp(s0, s1, (size_t)w0 * (size_t)h0) == 0);
    stbtt_FreeSDF(s0, NULL);
    stbtt_FreeSDF(s1, NULL);
    if (!same) {
      fprintf(stderr, "font-check: U+%04X: the distance bitmaps differ\n", cp);
      return 1;
    }
  }
  for (int i = 0; i < nbKept; ++i) {
    for (int j = 0; j < nbKept; ++j) {
      if (stbtt_GetCodepointKernAdvance(&full, kept[i], kept[j]) !=
          stbtt_GetCodepointKernAdvance(&sub, kept[i], kept[j])) {
        fprintf(stderr, "font-check: the kerning of U+%04X U+%04X differs\n", kept[i], kept[j]);
        return 1;
      }
    }
  }
  printf("font-check: %s draws its %d characters as %s does\n", argv[2], nbKept, argv[1]);
  return 0;
}
