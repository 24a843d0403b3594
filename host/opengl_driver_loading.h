#pragma once

// Loading the OpenGL driver is the longest single step before the first frame (Mesa's links a
// library of some 100 MB), and Qt takes it on the UI thread as the window is made. Started on a
// thread of its own, with a display connection of its own, it goes on while the UI thread makes
// the application's frame, and the window's own loading finds the library loaded. Only on X11
// with the OpenGL scene graph: there is no driver to load for the others.
void startLoadingOpenGLDriver();

// Ends the loading's display connection once the window has its own driver, which stays loaded
// for it.
void endOpenGLDriverLoading();
