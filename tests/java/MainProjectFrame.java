/** Stand-in of the front end's main frame: the bridge's bill-of-material tree evaluator. */
public class MainProjectFrame {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native String SendTree2C(String tree, int strict);
}
