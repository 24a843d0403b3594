list(APPEND APP_SOURCES
    app/app_router.cpp app/app_router.h
    app/appearance_portal.cpp app/appearance_portal.h
    app/entry.cpp app/entry.h
    app/orvalin_app.cpp app/orvalin_app.h
    app/system_appearance.cpp app/system_appearance.h
)
list(APPEND APP_QML_FILES
    app/Main.qml
    app/MessageDetails.qml
    app/ScreenTransition.qml
)
