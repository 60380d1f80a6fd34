/** Stand-in of the front end's operation graph: the bridge's PERT service. */
public class jOperGraph {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native String PutPert(String request);
}
