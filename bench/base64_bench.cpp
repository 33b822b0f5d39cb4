// Throughput of the strict Base64 decoder and of a whole media save, on a 50 MB payload.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/media_saver.hpp"
#include "web/base64.hpp"

namespace {

constexpr std::size_t payload_bytes = 50u * 1000u * 1000u;

// Base64 text of `payload_bytes` characters: a repeating pattern of all 64 letters.
const std::string& payload() {
  static const std::string text = [] {
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out(payload_bytes, 'A');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = alphabet[(i * 7 + i / 64) % 64];
    return out;
  }();
  return text;
}

void BM_DecodeBase64(benchmark::State& state) {
  const std::string& text = payload();
  for (auto _ : state) {
    // A fresh result each time, as a media save makes.
    auto bytes = lumera::web::decode_base64(text);
    if (!bytes) state.SkipWithError("the payload did not decode");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeBase64)->Unit(benchmark::kMillisecond);

// The decoder alone: the output buffer is reused, so the time spent by the system handing out
// fresh memory for each 37.5 MB result is left out.
void BM_DecodeBase64IntoReusedBuffer(benchmark::State& state) {
  const std::string& text = payload();
  std::vector<unsigned char> bytes;
  for (auto _ : state) {
    if (!lumera::web::decode_base64_into(text, bytes))
      state.SkipWithError("the payload did not decode");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeBase64IntoReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_SaveMedia(benchmark::State& state) {
  const std::string data_url = "data:video/mp4;base64," + payload();
  const auto folder = std::filesystem::temp_directory_path() / "lumera_media_bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::int64_t second = 0;
  int opened = 0;
  lumera::services::MediaSaverEnvironment environment{
      [&] { return std::optional<std::filesystem::path>(folder); },
      [&] { return std::optional<std::int64_t>(++second); },
      [&](const std::string&) { ++opened; },
  };
  for (auto _ : state) {
    lumera::services::MediaSaver(environment).save(data_url, "video/mp4");
    state.PauseTiming();
    std::filesystem::remove(folder / lumera::services::media_file_name(second, "mp4"));
    state.ResumeTiming();
  }
  if (opened != state.iterations()) state.SkipWithError("a save did not complete");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_url.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveMedia)->Unit(benchmark::kMillisecond);

}  // namespace
