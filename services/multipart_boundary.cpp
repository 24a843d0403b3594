/*
 * Builds a multipart boundary from a fixed prefix and characters drawn from the system's random
 * generator.
 */
#include "services/multipart_boundary.h"

#include <QRandomGenerator>

namespace {
constexpr char prefix[] = "orvalin-form-break-";
constexpr char alphabet[] = "+_-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int randomLength = 51;
// sizeof counts the closing null byte, hence the minus 1; 19 + 51 gives 70, the longest boundary
// multipart allows.
static_assert(sizeof prefix - 1 == 19);
static_assert(sizeof alphabet - 1 == 66);
} // namespace

QByteArray newMultipartBoundary() {
    QByteArray boundary(prefix);
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < randomLength; ++i)
        boundary += alphabet[random->bounded(int(sizeof alphabet - 1))];
    return boundary;
}
