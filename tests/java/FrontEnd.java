import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * What both stand-ins of the launcher class share: the methods the bridge calls back for the
 * engine's release name and the result, each recording what it receives. The bridge finds them on
 * the launcher's class through its superclass.
 */
class FrontEnd {
    final List<String> engineVersions = new CopyOnWriteArrayList<>();
    final List<String> results = new CopyOnWriteArrayList<>();
    /** SetGGAVersion throws after recording, as a faulty front end might. */
    volatile boolean failInVersion = false;

    public void SetGGAVersion(String version) {
        engineVersions.add(version);
        if (failInVersion)
            throw new IllegalStateException("the front end failed on the release name");
    }

    public void SendResultBack(String result) {
        results.add(result);
    }
}
