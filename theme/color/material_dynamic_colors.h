/*
 * Gives access to the colour roles, each as a reference to one object that lasts until the program
 * ends; pass it to getArgb or getTone together with a scheme.
 */
#pragma once

#include "theme/color/dynamic_color.h"

// The Material 3 colour roles with their 2021 tone rules.
namespace Orvalin::Color::Roles {

// Keep references rather than copies: paired roles are recognised by address.
const DynamicColor &background();
const DynamicColor &onBackground();
const DynamicColor &surface();
const DynamicColor &surfaceDim();
const DynamicColor &surfaceBright();
const DynamicColor &surfaceContainerLowest();
const DynamicColor &surfaceContainerLow();
const DynamicColor &surfaceContainer();
const DynamicColor &surfaceContainerHigh();
const DynamicColor &surfaceContainerHighest();
// The on- roles are foregrounds, but onSurface and onSurfaceVariant are measured against
// surfaceBright or surfaceDim, not the surface they are named after.
const DynamicColor &onSurface();
const DynamicColor &surfaceVariant();
const DynamicColor &onSurfaceVariant();
const DynamicColor &inverseSurface();
const DynamicColor &inverseOnSurface();
const DynamicColor &outline();
const DynamicColor &outlineVariant();
const DynamicColor &shadow();
const DynamicColor &scrim();
const DynamicColor &surfaceTint();
// Each accent is paired with its container, so their tones are worked out together.
const DynamicColor &primary();
const DynamicColor &onPrimary();
const DynamicColor &primaryContainer();
const DynamicColor &onPrimaryContainer();
const DynamicColor &inversePrimary();
const DynamicColor &secondary();
const DynamicColor &onSecondary();
const DynamicColor &secondaryContainer();
const DynamicColor &onSecondaryContainer();
const DynamicColor &tertiary();
const DynamicColor &onTertiary();
const DynamicColor &tertiaryContainer();
const DynamicColor &onTertiaryContainer();
const DynamicColor &error();
const DynamicColor &onError();
const DynamicColor &errorContainer();
const DynamicColor &onErrorContainer();

} // namespace Orvalin::Color::Roles
