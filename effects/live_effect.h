#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Mono sound through one of the voice effects as it is spoken, for hearing it live. As many
// samples come out of each block as go in, later by the effect's own delay; the effect can be
// changed from another thread at any time and is used from the next block on.
class LiveEffect {
public:
    explicit LiveEffect(int sampleRate);
    ~LiveEffect();
    LiveEffect(const LiveEffect &) = delete;
    LiveEffect &operator=(const LiveEffect &) = delete;

    // One of the voice effects' ids; throws std::invalid_argument for another.
    void select(std::string_view id);
    // Called from one thread at a time.
    void process(std::span<const float> input, std::vector<float> &output);
    // Forgets what the effect still holds of earlier sound (an echo's repeats, a hall's tail),
    // so that the next block starts from silence. Not while a block is being processed.
    void clear();

    class Engine;

private:
    int m_sampleRate;
    std::mutex m_selectionMutex;
    std::string m_selected;
    std::string m_running;
    std::unique_ptr<Engine> m_engine;
    // What the engine gave and has not gone out yet; nothing goes out until a block is ready,
    // so that an engine giving its output in bursts does not leave gaps.
    std::vector<float> m_pending;
    bool m_flowing = false;
};
