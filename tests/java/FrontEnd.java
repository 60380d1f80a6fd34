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

    public void SetGGAVersion(String version) {
        engineVersions.add(version);
    }

    public void SendResultBack(String result) {
        results.add(result);
    }
}
