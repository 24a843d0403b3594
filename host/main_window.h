#pragma once

#include <QQuickView>

// The single main window; its whole content is the application's Qt Quick scene.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    explicit MainWindow(QWindow *parent = nullptr);
};
