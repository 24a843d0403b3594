/*
 * Supplies the fixed set of voice effects with their look, and converts each to a map for QML.
 */
#include "screens/voice_effect.h"

#include "theme/material_palette.h"

QVariantMap VoiceEffect::toVariantMap() const {
    // The cards look fields up by these keys, so renaming one here means renaming it in the QML
    // too.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), color},
            {QStringLiteral("label"), label}};
}

// The ids are also passed to the morphing work and to monitoring and become part of output file
// names, so they are more than display data.
QList<VoiceEffect> VoiceEffect::all() {
    const MaterialPalette palette;
    return {
        {QStringLiteral("robot"), QStringLiteral("smart_toy"), palette.blue,
         QStringLiteral("Robot")},
        {QStringLiteral("echo"), QStringLiteral("surround_sound"), palette.purple,
         QStringLiteral("Echo")},
        {QStringLiteral("deep"), QStringLiteral("arrow_downward"), palette.indigo,
         QStringLiteral("Deep")},
        {QStringLiteral("chipmunk"), QStringLiteral("arrow_upward"), palette.orange,
         QStringLiteral("Chipmunk")},
        {QStringLiteral("reverb"), QStringLiteral("spatial_audio"), palette.teal,
         QStringLiteral("Reverb")},
        {QStringLiteral("whisper"), QStringLiteral("hearing"), palette.grey,
         QStringLiteral("Whisper")},
    };
}
