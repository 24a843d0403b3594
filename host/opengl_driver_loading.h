#pragma once

// Loading the OpenGL driver is the longest single step before the first frame (Mesa's links a
// library of some 100 MB), and Qt takes it on the UI thread as the window is made. Started on a
// thread of its own, it goes on while the UI thread makes the application's frame, and the
// window finds the library loaded and its screen set up. Only on X11 with the OpenGL scene graph:
// there is no driver to load for the others.
void startLoadingOpenGLDriver();

// Waits for the loading to end, before the window asks the display for its own configurations.
void endOpenGLDriverLoading();
