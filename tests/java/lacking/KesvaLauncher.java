/** Stand-in of a front end that lacks the method receiving the user interface's release name. */
public class KesvaLauncher extends FrontEnd {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native int RunKesvaGA(char[] data, int maxAge, int popSize);

    public native String GetWrVers();
}
