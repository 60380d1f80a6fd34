/**
 * The stand-in of the front end's frame: its two native methods show help pages in the help
 * browser through the bridge.
 */
public class MainProjectFrame {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native int SetupHelp(int reuse, String browser, String folder, String page);

    public native int ShowHelpPage(String page);
}
