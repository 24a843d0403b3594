list(APPEND APP_SOURCES
    transcript_export/subtitle_cues.cpp transcript_export/subtitle_cues.h
    transcript_export/transcript_exporter.cpp transcript_export/transcript_exporter.h
    transcript_export/transcript_format.cpp transcript_export/transcript_format.h
    transcript_export/transcript_writers.cpp transcript_export/transcript_writers.h
)
