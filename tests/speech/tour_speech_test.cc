// The narration cache and its messages, with an engine of the test's own.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "speech/tour_speech.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// The buffer has the full size before decoding, since EVP_DecodeBlock writes straight into it:
// three bytes for each group of four characters.
std::string decodeBase64(const std::string& b64) {
  std::string out(b64.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
  if (n < 0) return "<invalid>";
  size_t pad = 0;
  while (pad < b64.size() && b64[b64.size() - 1 - pad] == '=') ++pad;
  // The decoder's count includes the zero bytes that stand for "=", so they are cut here. Without
  // this a 70-byte answer, which ends in "==", would come back as 72 bytes and never equal the
  // original.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// Records what it was asked and answers with `audio` (or `failure`).
class FakeEngine : public NarrationEngine {
 public:
  // The request is recorded before the answer is chosen, so failed requests count in calls() too.
  // A set `failure` wins over `audio`. The lock is needed because the concurrency test calls this
  // from several threads.
  Result<std::string> Synthesize(const std::string& escapedText, const SpeechSettings& settings) override {
    std::lock_guard<std::mutex> lock(mu);
    texts.push_back(escapedText);
    seenRate = settings.Rate;
    if (!failure.empty()) return Error(failure);
    // The default answer contains the text, so different sentences give different audio, and its
    // 80 filler characters keep it above the 64 bytes that the cache demands.
    return audio.empty() ? "MP3:" + escapedText + std::string(80, '#') : audio;
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(mu);
    return texts.size();
  }

  std::mutex mu;
  std::vector<std::string> texts;
  std::string seenRate;
  std::string audio;
  std::string failure;
};

class TourSpeechCache : public ::testing::Test {
 protected:
  // Must stay declared before `speech`, whose initializer copies this pointer; members are
  // initialized in order of declaration. Sharing the engine lets a test change its answers and
  // read its records afterwards.
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  TourSpeech speech{engine};
};

TEST_F(TourSpeechCache, AnswersAnMp3DataUrlOfTheEnginesBytes) {
  // Three lengths so that the Base64 ends with none, one and two "=".
  for (size_t extra : {0, 1, 2}) {
    // The lengths are 69, 70 and 71 bytes, which end in none, two and one "=". The zero bytes in
    // front would expose any step that treats the audio as a C string.
    engine->audio = std::string(66 + extra, '\0') + "\xFF\xF3\x84";
    // The number makes each sentence new; a repeated one would be answered from the cache with the
    // previous audio.
    auto url = speech.SynthesizeTourSpeech("문장 " + std::to_string(extra));
    ASSERT_TRUE(url.ok()) << url.error().message();
    const std::string prefix = "data:audio/mpeg;base64,";
    ASSERT_TRUE(url->starts_with(prefix)) << *url;
    std::string b64 = url->substr(prefix.size());
    EXPECT_EQ(b64.find('\n'), std::string::npos);
    EXPECT_EQ(b64.size() % 4, 0u);
    EXPECT_EQ(decodeBase64(b64), engine->audio);
  }
  EXPECT_EQ(engine->seenRate, "+20%");
}

TEST_F(TourSpeechCache, SameTrimmedSentenceIsSpokenOnce) {
  auto first = speech.SynthesizeTourSpeech("  다음 단계  ");
  auto second = speech.SynthesizeTourSpeech("다음 단계");
  auto third = speech.SynthesizeTourSpeech("\t다음 단계\n");
  ASSERT_TRUE(first.ok() && second.ok() && third.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(*first, *third);
  // The call count is what proves the caching, since the fake engine gives equal audio for equal
  // text anyway.
  EXPECT_EQ(engine->calls(), 1u);
  EXPECT_EQ(engine->texts[0], "다음 단계");
  // Another sentence is a new request.
  ASSERT_TRUE(speech.SynthesizeTourSpeech("이전 단계").ok());
  EXPECT_EQ(engine->calls(), 2u);
}

TEST_F(TourSpeechCache, EngineGetsEscapedTextWhileTheCacheKeepsThePlainOne) {
  auto a = speech.SynthesizeTourSpeech(" A & B < C ");
  ASSERT_TRUE(a.ok());
  ASSERT_EQ(engine->calls(), 1u);
  EXPECT_EQ(engine->texts[0], "A &amp; B &lt; C");
  // The plain sentence finds the entry; the escaped form is another sentence.
  auto b = speech.SynthesizeTourSpeech("A & B < C");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(engine->calls(), 1u);
  ASSERT_TRUE(speech.SynthesizeTourSpeech("A &amp; B &lt; C").ok());
  EXPECT_EQ(engine->calls(), 2u);
  // The input already held "&amp;" and is escaped once more, as any plain sentence would be. The
  // cache key is thus the trimmed text before escaping.
  EXPECT_EQ(engine->texts[1], "A &amp;amp; B &amp;lt; C");
}

TEST_F(TourSpeechCache, BlankTextFailsWithoutAskingTheEngine) {
  for (const char* text : {"", "   ", "\n\t ", "\u3000"}) {
    auto r = speech.SynthesizeTourSpeech(text);
    ASSERT_FALSE(r.ok()) << "[" << text << "]";
    EXPECT_EQ(r.error().message(), "읽을 문구가 없습니다");
    // The lower-case method is called directly as well, because it has to refuse blank text by
    // itself.
    auto raw = speech.synthesizeTourSpeech(text);
    ASSERT_FALSE(raw.ok());
    EXPECT_EQ(raw.error().message(), "읽을 문구가 없습니다");
  }
  EXPECT_EQ(engine->calls(), 0u);
}

TEST_F(TourSpeechCache, FailuresAreReturnedUnchangedAndNotCached) {
  engine->failure = "연결 시간이 지났습니다";
  auto r = speech.SynthesizeTourSpeech("안녕하세요");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "연결 시간이 지났습니다");

  engine->failure.clear();
  // 63 and 64 bytes are the two sides of the limit: the shorter answer becomes an error although
  // the engine reported success, and the longer one is accepted.
  engine->audio = std::string(63, 'x');  // one byte short of audio
  r = speech.SynthesizeTourSpeech("안녕하세요");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "음성을 만들지 못했습니다");

  engine->audio = std::string(64, 'x');
  r = speech.SynthesizeTourSpeech("안녕하세요");
  ASSERT_TRUE(r.ok()) << r.error().message();
  // The three calls are the reported failure, the short audio and the good audio. Only the last is
  // kept, so the request after it adds none.
  EXPECT_EQ(engine->calls(), 3u);  // each failure asked again
  ASSERT_TRUE(speech.SynthesizeTourSpeech("안녕하세요").ok());
  EXPECT_EQ(engine->calls(), 3u);
}

// An engine that holds one sentence until another sentence has been
// answered: the cache lock must not be held while an engine speaks.
class GateEngine : public NarrationEngine {
 public:
  Result<std::string> Synthesize(const std::string& text, const SpeechSettings&) override {
    if (text == "느린 문장") {
      std::unique_lock<std::mutex> lock(mu);
      entered = true;
      cv.notify_all();
      // Waiting gives up the mutex, so Release() can get in. The time limit matters when the test
      // fails early: the future from std::async blocks in its destructor until this call returns.
      if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; })) {
        return Error("풀리지 않았습니다");
      }
    }
    return std::string(100, 'a') + text;
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(mu);
    // Waits on the flag and not just on the notification, so it makes no difference whether the
    // slow call entered before or after this wait began.
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu);
    released = true;
    cv.notify_all();
  }

  std::mutex mu;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
};

TEST(TourSpeechConcurrency, OneSlowSentenceDoesNotHoldUpOthers) {
  auto engine = std::make_shared<GateEngine>();
  TourSpeech speech(engine);
  auto slow = std::async(std::launch::async, [&] { return speech.SynthesizeTourSpeech("느린 문장"); });
  engine->WaitEntered();
  // Answered while the slow sentence is still inside the engine.
  auto fast = std::async(std::launch::async, [&] { return speech.SynthesizeTourSpeech("빠른 문장"); });
  // Must come before Release(). If the cache held its lock during synthesis, this call would be
  // stuck behind the slow sentence and not become ready.
  ASSERT_EQ(fast.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(fast.get().ok());
  engine->Release();
  auto s = slow.get();
  EXPECT_TRUE(s.ok()) << s.error().message();
}

TEST(TourSpeechConcurrency, SimultaneousCallsForOneSentenceAllGetTheAudio) {
  auto engine = std::make_shared<FakeEngine>();
  TourSpeech speech(engine);
  std::vector<std::future<Result<std::string>>> calls;
  for (int i = 0; i < 8; ++i) {
    calls.push_back(std::async(std::launch::async, [&] { return speech.SynthesizeTourSpeech("같은 문장"); }));
  }
  std::string first;
  for (auto& c : calls) {
    auto r = c.get();
    ASSERT_TRUE(r.ok());
    if (first.empty()) first = *r;
    EXPECT_EQ(*r, first);
  }
  EXPECT_GE(engine->calls(), 1u);
  // Calls that arrive before the first audio is stored may each ask the engine, so any count from
  // 1 to 8 is accepted. What must hold is that all eight get the same URL.
  EXPECT_LE(engine->calls(), 8u);
}

TEST(TourSpeechOperation, IsInTheTableAndUsesTheAppsCache) {
  testing::ScratchDir dir;
  auto engine = std::make_shared<FakeEngine>();
  AppOptions options;
  options.configPath = dir.File("quarvel.cfg");
  // The injected engine lets the count below show that both calls through the operation table
  // share one cache inside the App.
  options.narrationEngine = engine;
  App app(options);
  auto a = app.Call("SynthesizeTourSpeech", Json::array({"안녕하세요"}));
  ASSERT_TRUE(a.ok()) << a.error().message();
  ASSERT_TRUE(a->is_string());
  EXPECT_TRUE(a->get<std::string>().starts_with("data:audio/mpeg;base64,"));
  auto b = app.Call("SynthesizeTourSpeech", Json::array({" 안녕하세요 "}));
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(engine->calls(), 1u);

  auto blank = app.Call("SynthesizeTourSpeech", Json::array({" "}));
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error().message(), "읽을 문구가 없습니다");
  // A number in place of the sentence has to be refused, not turned into text.
  EXPECT_FALSE(app.Call("SynthesizeTourSpeech", Json::array({5})).ok());
}

}  // namespace
}  // namespace quarvel
