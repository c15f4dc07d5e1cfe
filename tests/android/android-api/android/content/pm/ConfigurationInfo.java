package android.content.pm;

public class ConfigurationInfo {
    public int reqGlEsVersion;
}
