#pragma once

#include <QString>

// The family of the Material icon font, its TrueType file registered on the first call.
QString iconFontFamily();
