// The samples of samples/, each started headless for its scripted frames at
// a small screen, must exit 0 and draw what they drew when their reference
// picture (reference/<name>.png) was taken. The comparison is loose, so that
// another GPU driver's rounding of edges and gradients passes while a
// missing field, body or interface does not: at most 2 % of the pixels may
// differ by more than 64 in a channel, and the mean difference of all
// channels must stay under 4 (of 255). Each sample's picture must also
// fail against the others' references, which keeps the bound meaningful.
//
// SB_UPDATE_SAMPLE_REFERENCES=1 writes the pictures as the new references.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/image_file.h"
#include "support/gl_fixture.h"

namespace sb::samples {
namespace {

namespace fs = std::filesystem;

struct SampleCase {
  const char* name;
  const char* program;
};

const SampleCase kSamples[] = {
    {"engine_demo", SB_SAMPLE_ENGINE_DEMO},
    {"terrain_dig_pad", SB_SAMPLE_TERRAIN_DIG_PAD},
    {"physics_sandbox", SB_SAMPLE_PHYSICS_SANDBOX},
};

constexpr const char* kScreen = "180x320";

struct Difference {
  double meanChannel = 0.0;    // mean |a - b| over every channel of every pixel
  double farPixelShare = 0.0;  // share of pixels with a channel off by more than 64
};

Difference Compare(const platform::Image& a, const platform::Image& b) {
  Difference d;
  const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
  size_t far = 0;
  double sum = 0.0;
  for (size_t p = 0; p < pixels; ++p) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) {
      const int diff = std::abs(static_cast<int>(a.rgba[4 * p + c]) - static_cast<int>(b.rgba[4 * p + c]));
      sum += diff;
      worst = std::max(worst, diff);
    }
    if (worst > 64) ++far;
  }
  d.meanChannel = sum / static_cast<double>(4 * pixels);
  d.farPixelShare = static_cast<double>(far) / static_cast<double>(pixels);
  return d;
}

bool Close(const Difference& d) { return d.farPixelShare <= 0.02 && d.meanChannel < 4.0; }

fs::path Reference(const std::string& name) { return fs::path(SB_SAMPLE_REFERENCES) / (name + ".png"); }

class SamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(test::MakeTempDir("samples"));
    shots_ = new std::vector<platform::Image>();
    for (const SampleCase& s : kSamples) {
      const fs::path shot = *dir_ / (std::string(s.name) + ".png");
      const std::string command =
          std::string("'") + s.program + "' --headless --screen " + kScreen + " --screenshot '" + shot.string() + "'";
      const int status = std::system(command.c_str());
      std::string error;
      auto image = status == 0 ? platform::ReadPng(shot, &error) : std::nullopt;
      shots_->push_back(image ? *image : platform::Image{});
      if (image && std::getenv("SB_UPDATE_SAMPLE_REFERENCES") != nullptr)
        fs::copy_file(shot, Reference(s.name), fs::copy_options::overwrite_existing);
    }
  }
  static void TearDownTestSuite() {
    delete shots_;
    delete dir_;
  }
  static fs::path* dir_;
  static std::vector<platform::Image>* shots_;
};
fs::path* SamplesTest::dir_ = nullptr;
std::vector<platform::Image>* SamplesTest::shots_ = nullptr;

TEST_F(SamplesTest, EachDrawsItsReferencePictureWithinTheLooseBound) {
  for (size_t k = 0; k < std::size(kSamples); ++k) {
    SCOPED_TRACE(kSamples[k].name);
    const platform::Image& shot = (*shots_)[k];
    ASSERT_GT(shot.width, 0) << "the sample did not run, or wrote no picture";
    std::string error;
    auto reference = platform::ReadPng(Reference(kSamples[k].name), &error);
    ASSERT_TRUE(reference) << error;
    ASSERT_EQ(shot.width, reference->width);
    ASSERT_EQ(shot.height, reference->height);
    const Difference d = Compare(shot, *reference);
    EXPECT_TRUE(Close(d)) << "mean channel difference " << d.meanChannel << ", pixels far off "
                          << 100.0 * d.farPixelShare << " %";
  }
}

TEST_F(SamplesTest, EachPictureFailsAgainstTheOtherSamplesReferences) {
  for (size_t k = 0; k < std::size(kSamples); ++k) {
    const platform::Image& shot = (*shots_)[k];
    ASSERT_GT(shot.width, 0) << kSamples[k].name;
    for (size_t other = 0; other < std::size(kSamples); ++other) {
      if (other == k) continue;
      std::string error;
      auto reference = platform::ReadPng(Reference(kSamples[other].name), &error);
      ASSERT_TRUE(reference) << error;
      EXPECT_FALSE(Close(Compare(shot, *reference))) << kSamples[k].name << " against " << kSamples[other].name;
    }
  }
}

}  // namespace
}  // namespace sb::samples
