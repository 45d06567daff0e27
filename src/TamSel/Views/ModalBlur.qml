import Qt5Compat.GraphicalEffects

// The blur over a window's content while an overlay dialog is open in it. Its own file so that
// start-up can make one ahead of time: the first one made in a process pays for setting up the
// run-time shader compiler.
GaussianBlur { radius: 10; samples: 21 }
