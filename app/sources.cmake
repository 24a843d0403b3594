list(APPEND APP_SOURCES
    app/entry.cpp app/entry.h
)
list(APPEND APP_QML_FILES
    app/Main.qml
)
