/*
 * Encodes mono 16-bit samples into a constant-bit-rate MP3 held in a string. EncodeMp3 sets the
 * parameters before lame_init_params puts them into effect, then feeds the samples in chunks
 * through one reused buffer and flushes the encoder. The handle closes itself on every return, and
 * an error discards the output gathered so far.
 */
#include "speech/mp3_encoder.h"

#include <lame.h>

#include <algorithm>
#include <memory>

#include "core/format.h"

namespace quarvel {

namespace {

struct LameCloser {
  void operator()(lame_global_flags* gf) const { lame_close(gf); }
};

}  // namespace

Result<std::string> EncodeMp3(const std::vector<int16_t>& samples, int inputRateHz,
                              const Mp3Format& format) {
  std::unique_ptr<lame_global_flags, LameCloser> gf(lame_init());
  if (!gf) return Error("MP3 인코더를 시작하지 못했습니다");
  lame_set_num_channels(gf.get(), 1);
  lame_set_mode(gf.get(), MONO);
  lame_set_in_samplerate(gf.get(), inputRateHz);
  lame_set_out_samplerate(gf.get(), format.SampleRateHz);
  lame_set_brate(gf.get(), format.BitrateKbps);
  lame_set_VBR(gf.get(), vbr_off);
  lame_set_bWriteVbrTag(gf.get(), 0);  // no Xing/Info frame: every frame is audio
  lame_set_write_id3tag_automatic(gf.get(), 0);
  int rc = lame_init_params(gf.get());
  if (rc < 0) return Errorf("MP3 인코더 설정이 맞지 않습니다 (%d)", {rc});

  // LAME's documented worst case for one call: 1.25 × samples + 7200 bytes.
  std::string out;
  const size_t chunk = 8192;
  // With 8192 samples this is 10240 + 7200 = 17440 bytes, which leaves room for the final flush
  // too.
  std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
  for (size_t at = 0; at < samples.size(); at += chunk) {
    // The last chunk may be short: 20000 samples go in as 8192, 8192 and 3616.
    int n = static_cast<int>(std::min(chunk, samples.size() - at));
    // Mono: the right channel is ignored, the left one is read.
    short* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples.data() + at));
    int written = lame_encode_buffer(gf.get(), pcm, pcm, n, buf.data(), static_cast<int>(buf.size()));
    if (written < 0) return Errorf("MP3로 바꾸지 못했습니다 (%d)", {written});
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(written));
  }
  // LAME holds samples back between calls; without the flush the end of the speech would be lost.
  int tail = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
  if (tail < 0) return Errorf("MP3로 바꾸지 못했습니다 (%d)", {tail});
  out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(tail));
  return out;
}

}  // namespace quarvel
