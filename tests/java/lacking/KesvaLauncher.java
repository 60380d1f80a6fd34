import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** Stand-in of a front end that lacks the method receiving the user interface's release name. */
public class KesvaLauncher {
    static {
        System.loadLibrary("KesvaDLLRun");
    }

    public native int RunKesvaGA(char[] data, int maxAge, int popSize);

    public native String GetWrVers();

    final List<String> engineVersions = new CopyOnWriteArrayList<>();
    final List<String> results = new CopyOnWriteArrayList<>();

    public void SetGGAVersion(String version) {
        engineVersions.add(version);
    }

    public void SendResultBack(String result) {
        results.add(result);
    }
}
