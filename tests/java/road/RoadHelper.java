/** The native side of the road test (road/roadhelper.cpp). */
final class RoadHelper {
    static {
        System.loadLibrary("kvroadhelper");
    }

    private RoadHelper() {}

    /** The sectioned text of the line generated from {@code seed} by the C test hosts' generator. */
    static native String lineText(int seed);

    /** The number of failed checks of {@code result} against that line (named on standard error). */
    static native int checkResult(int seed, String result);

    /**
     * Waits until the user interface's text log shows the search at {@code generations}; with
     * {@code stopFirst} stops the search through the engine at {@code engine} as the control
     * window's End does and waits until the run thread (named after the Java thread
     * {@code windowThread}) has gone; then closes the main window. False when a wait ran out of
     * patience.
     */
    static native boolean closeMainWindow(String engine, String windowThread, int generations, boolean stopFirst);

    /**
     * Waits until the user interface's text log shows the search at {@code generations}; false
     * when the wait ran out of patience.
     */
    static native boolean awaitGeneration(int generations);
}
