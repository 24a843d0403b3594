#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ps_decoder_s;

// PocketSphinx with its US English model, fed 16 kHz mono samples. It splits the audio at
// pauses the way the engine's own command-line tool does, so long recordings decode as well.
// Each recording gets a freshly loaded decoder: the engine adapts its noise and level estimates
// as it listens, and one speaker's recording must not change how the next one is heard.
// Not thread-safe: each worker thread has its own.
class Recognizer {
public:
    // Throws std::runtime_error when the model cannot be loaded.
    Recognizer();
    ~Recognizer();
    Recognizer(const Recognizer &) = delete;
    Recognizer &operator=(const Recognizer &) = delete;

    // The calling thread's recognizer, loaded on first use.
    static Recognizer &forThisThread();
    // The languages that have a model, as clients name them.
    static const std::vector<std::string> &languages();
    static bool supports(const std::string &language);

    // Loads a fresh decoder if the current one has heard a recording (done between requests,
    // so that the next one does not wait for it).
    void refresh();

    void start();
    void feed(std::span<const std::int16_t> samples);
    // The words heard since start(), separated by single spaces.
    std::string finish();

private:
    struct DecoderFree {
        void operator()(ps_decoder_s *decoder) const;
    };

    void process(std::span<const std::int16_t> block);
    void endUtterance();

    std::unique_ptr<ps_decoder_s, DecoderFree> m_decoder;
    bool m_used = false;
    std::vector<std::int16_t> m_pending;
    bool m_inSpeech = false;
    std::string m_text;
};
