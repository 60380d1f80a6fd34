import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * Stand-in of the front end's launcher class: the bridge's native methods and the three
 * one-string methods the bridge calls back, each of which records what it receives.
 */
public class KesvaLauncher extends FrontEnd {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native int RunKesvaGA(char[] data, int maxAge, int popSize);

    public native String GetWrVers();

    final List<String> uiVersions = new CopyOnWriteArrayList<>();

    public void SetMMIVersion(String version) {
        uiVersions.add(version);
    }
}
