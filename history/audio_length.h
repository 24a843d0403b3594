#pragma once

#include <QString>
#include <chrono>

// How long the audio in a file plays, from its header; zero when it cannot be read.
std::chrono::milliseconds audioLengthOf(const QString &path);
