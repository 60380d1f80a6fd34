/**
 * The front end lacks the second release-name method: the bridge says so on the standard output
 * (runjvm.cmake checks the line and that -Xcheck:jni warned of nothing) and the run goes on.
 */
public final class LackingMethodTest {
    public static void main(String[] args) {
        Check.run("LackingMethod", () -> {
            KesvaLauncher launcher = new KesvaLauncher();
            Check.equal(0, launcher.RunKesvaGA("echo".toCharArray(), 100, 32), "result");
            Check.equal(1, launcher.engineVersions.size(), "engine release names");
            Check.equal(1, launcher.results.size(), "results");
        });
    }
}
