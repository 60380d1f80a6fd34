/**
 * Stand-in of the front end's main frame: the bridge's bill-of-material tree evaluator, and the
 * help pages it shows in the help browser.
 */
public class MainProjectFrame {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native String SendTree2C(String tree, int strict);

    public native int SetupHelp(int reuse, String browser, String folder, String page);

    public native int ShowHelpPage(String page);
}
